#pragma once

#include <QString>

class TExploreWindow;

// Opens the view a PNG saved by either program shows: its "Corvana location"
// text (ReadPictureLocation), with the colour table of its "Corvana colors"
// text when it has one. False, with why in `error` and the view left as it
// was, for a file that cannot be read, is not a PNG or holds no location.
bool OpenPicture(TExploreWindow& window, const QString& path, QString& error);
