#pragma once

#include <QString>

// The location string a PNG saved by the explorer or corvana-render carries
// in its "Corvana location" text chunk; empty, saying why in `error`, when
// the file cannot be read, is no PNG or carries no location. Only the chunks
// before the image data are read, never the pixels, so that a picture of any
// size is looked into at once.
QString PictureLocation(const QString& path, QString& error);
