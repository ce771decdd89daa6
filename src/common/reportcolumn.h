#pragma once

#include <QString>

// One column of a report list: its title, its width in twips (0 hides it, keeping its values),
// and whether its texts are right-aligned.
struct ReportColumn {
    QString title;
    int twips = 0;
    bool rightAligned = false;
};
