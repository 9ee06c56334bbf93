#pragma once

#include <QString>

// The location string a PNG saved by the explorer or corvana-render carries
// in its "Corvana location" text chunk, read by
// ReadPngText (picture/PngText.h); empty, saying why in `error` after the
// file's name, when the file cannot be read, is no PNG or carries no
// location. The pixels are skipped, never decoded, so that a picture of any
// size is looked into at once.
QString PictureLocation(const QString& path, QString& error);
