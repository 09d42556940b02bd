#pragma once
// The option values held in memory while the program runs.

#include <QList>
#include <QString>

#include <array>

struct OptionMasterValues {
    int STUP = 0;
    int TIMflg = 0;
    int TIMERdt = 0;
    int BOLD_CNT = 0;
    int BLODflg = 0;
};

// One style group of the application template: 1 input data, 2 titles, 3 item names,
// 4 the 正・副 names.
struct TemplateStyleGroup {
    QString FontName;
    QString FontStyle;     // a style name ("標準"), handed on unchanged
    QString FontSize;      // a whole number of points, as text
    QString LineStyle;     // group 1: the text of the chosen underline entry
    qint16 LineInt = 0;    // the underline's position 0-6 in the LineStyle list (group 1)
    qint32 FontColor = 0;  // the group's colour code
};

// The four style groups and the frame and texts of group 4. While the options window is
// open, each group's FontColor is its current colour code; nothing of this is saved as
// such (FontOption is).
struct TemplateStyles {
    std::array<TemplateStyleGroup, 4> groups;
    qint16 WakuFlg = 0;    // 0 no frame, 1 frame
    QString SeiFukuText1;
    QString SeiFukuText2;

    // Group n, 1 to 4.
    TemplateStyleGroup& group(int n) { return groups.at(size_t(n - 1)); }
    const TemplateStyleGroup& group(int n) const { return groups.at(size_t(n - 1)); }
};

struct OptionState {
    OptionMasterValues values;
    TemplateStyles TemplateStyle;
    // The twelve main-window button flags (MemoTable MEMO02-MEMO13) as the options window
    // last loaded or saved them in this run: a flag the table does not hold keeps this.
    std::array<int, 12> ButtonFlags{};
};
