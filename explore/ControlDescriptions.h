#pragma once

class QWidget;

// Gives every control of the explorer's window its tooltip and, for screen
// readers, its accessible name and description: the side panel's fields and
// buttons, the swatches, the "Go to" bar and the picture (which has no
// tooltip, so that none covers it while the pointer rests on it; its
// description names the keys). Controls are found by object name or, for
// buttons without one, by their text.
void DescribeExploreControls(QWidget& window);
