#pragma once

#include <QString>

// The location string a PNG saved by the explorer or corvana-render carries
// in its "Corvana location" text chunk; empty, saying why in `error`, when
// the file cannot be read as a picture or carries no location.
QString PictureLocation(const QString& path, QString& error);
