/*
 * Describes a window as data: which controls it has and where they lie, what the drop-down lists
 * hold at first, and in which order Tab visits the controls. The three tables are tied together
 * only by the control names, which are plain strings the compiler does not check against each
 * other, so renaming a control means changing it in each table where it occurs, and in the parent
 * column of its children. Each table is built on the first call of its function and then stays
 * constant, so callers can keep the returned references until the program ends.
 */
#include "ui/controltable.h"

#include <QCoreApplication>

namespace ui {

namespace {
using K = ControlKind;

// Gives COM1 to COM25 in ascending order and without padding, so COMn stands at index n - 1. The
// initial text of Combo1, COM4, is therefore the entry at index 3. The names are generated from
// the numbers alone; no port is looked up, so an entry does not mean that such a port exists on
// the machine.
QStringList PortNames() {
    QStringList names;
    for (int number = 1; number <= 25; ++number) {
        names << QStringLiteral("COM%1").arg(number);
    }
    return names;
}
} // namespace

// Places add up through the parents: txtStationID at (840, 360) in Frame10 at (2640, 120) lies at
// (3480, 480) in the client area. With 15 twips to a pixel at 96 dpi, the width 855 of Combo1 is
// 57 pixels. The frames share their edges: Frame5 ends at 120 + 5295 = 5415, as Frame3 does at
// 2280 + 3135, so resizing one means adjusting its neighbours. The three images in Picture2 start
// at the same point and cover each other. QT_TRANSLATE_NOOP only marks a text for extraction, so
// the table holds the source text, to be translated in the context frmMain.
const QList<ControlEntry>& ControlTable() {
    // clang-format off
    static const QList<ControlEntry> table = {
        // name              kind              parent      left  top   width height text                                flags
        {"Frame5",           K::Frame,         "",          120,  120, 2415, 5295, QT_TRANSLATE_NOOP("frmMain", "串口设置"),                     NoFlags},
        {"Frame10",          K::Frame,         "",         2640,  120, 6375,  975, QT_TRANSLATE_NOOP("frmMain", "MODBUS设置"),                   NoFlags},
        {"Frame12",          K::Frame,         "",         2640, 1320, 6375,  855, QT_TRANSLATE_NOOP("frmMain", "设备地址修改操作"),             NoFlags},
        {"Frame3",           K::Frame,         "",         2640, 2280, 6375, 3135, QT_TRANSLATE_NOOP("frmMain", "数据及参数查询"),               NoFlags},

        // Frame5 "串口设置"
        {"Label3",           K::Label,         "Frame5",    360,  240, 1092,  252, QT_TRANSLATE_NOOP("frmMain", "串口号"),                       NoFlags},
        {"Combo1",           K::DropDown,      "Frame5",   1080,  240,  855,  300, "COM4",                                                       NoFlags},
        {"Label5(2)",        K::Label,         "Frame5",    360,  600,  612,  252, QT_TRANSLATE_NOOP("frmMain", "波特率"),                       NoFlags},
        {"Combo2",           K::DropDown,      "Frame5",   1080,  600,  855,  300, "9600",                                                       NoFlags},
        {"Label5(0)",        K::Label,         "Frame5",    360,  960,  612,  252, QT_TRANSLATE_NOOP("frmMain", "校验位"),                       NoFlags},
        {"Combo3",           K::DropDown,      "Frame5",   1080,  960,  855,  300, QT_TRANSLATE_NOOP("frmMain", "无校验"),                       NoFlags},
        {"Label5(1)",        K::Label,         "Frame5",    360, 1320,  612,  252, QT_TRANSLATE_NOOP("frmMain", "数据位"),                       NoFlags},
        {"Combo4",           K::DropDown,      "Frame5",   1080, 1320,  855,  300, "8",                                                          NoFlags},
        {"Label5(3)",        K::Label,         "Frame5",    360, 1680,  612,  252, QT_TRANSLATE_NOOP("frmMain", "停止位"),                       NoFlags},
        {"Combo5",           K::DropDown,      "Frame5",   1080, 1680,  855,  300, "1",                                                          NoFlags},
        {"cmdCom",           K::Button,        "Frame5",    120, 2160,  975,  375, QT_TRANSLATE_NOOP("frmMain", "打开串口"),                     NoFlags},
        {"Command1",         K::Button,        "Frame5",   1320, 2160,  975,  375, QT_TRANSLATE_NOOP("frmMain", "关闭串口"),                     NoFlags},
        {"Label7",           K::Label,         "Frame5",    120, 2640, 1335,  255, QT_TRANSLATE_NOOP("frmMain", "串口发送数据"),                 NoFlags},
        {"txtCommand",       K::MultiLineBox,  "Frame5",    120, 2880, 2175,  315, "",                                                           NoFlags},
        {"Label1(0)",        K::Label,         "Frame5",    120, 3240, 1335,  255, QT_TRANSLATE_NOOP("frmMain", "串口接收数据"),                 NoFlags},
        {"txtState",         K::MultiLineBox,  "Frame5",    120, 3480, 2175,  975, "",                                                           NoFlags},
        {"Label1(1)",        K::Label,         "Frame5",    240, 4560, 1935,  255, QT_TRANSLATE_NOOP("frmMain", "成功接收/循环 计数"),           NoFlags},
        {"lblErrCounter",    K::Label,         "Frame5",    240, 4800,  975,  255, "0",                                                          Centred},
        {"Line1(0)",         K::Line,          "Frame5",   1320, 4800, 1200, 5040, "",                                                           NoFlags},
        {"lblCounter",       K::Label,         "Frame5",   1440, 4800,  975,  255, "0",                                                          Centred},

        // Frame10 "MODBUS设置"
        {"Label8(0)",        K::Label,         "Frame10",   120,  360,  855,  255, QT_TRANSLATE_NOOP("frmMain", "设备地址"),                     NoFlags},
        {"txtStationID",     K::TextBox,       "Frame10",   840,  360,  495,  270, "2",                                                          Centred},
        {"Label8(3)",        K::Label,         "Frame10",  1440,  360,  855,  255, QT_TRANSLATE_NOOP("frmMain", "功 能 码"),                     NoFlags},
        {"txtFunID",         K::TextBox,       "Frame10",  2160,  360,  495,  270, "3",                                                          Centred},
        {"Label8(1)",        K::Label,         "Frame10",  2760,  360,  855,  255, QT_TRANSLATE_NOOP("frmMain", "超始地址"),                     NoFlags},
        {"txtStartID",       K::TextBox,       "Frame10",  3480,  360,  495,  270, "0",                                                          Centred},
        {"Label8(2)",        K::Label,         "Frame10",  4080,  360,  735,  255, QT_TRANSLATE_NOOP("frmMain", "数据长度"),                     NoFlags},
        {"txtDataLength",    K::TextBox,       "Frame10",  4800,  360,  495,  270, "2",                                                          Centred},
        {"Picture2",         K::Picture,       "Frame10",  5400,  360,  900,  255, "",                                                           NoFlags},
        {"imgNotConnected",  K::Image,         "Picture2",  360,    0,  225,  240, "",                                                           NoFlags},
        {"ImgYellow",        K::Image,         "Picture2",  360,    0,  240,  240, "",                                                           NoFlags},
        {"imgConnected",     K::Image,         "Picture2",  360,    0,  240,  240, "",                                                           NoFlags},

        // Frame12 "设备地址修改操作"
        {"Label2(7)",        K::Label,         "Frame12",   240,  390, 1815,  255, QT_TRANSLATE_NOOP("frmMain", "将地址      修改为  "),         HalfWidthBlanks},
        {"txtSetID(0)",      K::TextBox,       "Frame12",   840,  360,  435,  270, "1",                                                          NoFlags},
        {"txtSetID(1)",      K::TextBox,       "Frame12",  1920,  360,  555,  270, "1",                                                          NoFlags},
        {"cmdChangeID",      K::Button,        "Frame12",  2760,  240, 1215,  375, QT_TRANSLATE_NOOP("frmMain", "执行"),                         NoFlags},
        {"cmdReadAdd",       K::Button,        "Frame12",  4560,  240, 1215,  375, QT_TRANSLATE_NOOP("frmMain", "读地址"),                       NoFlags},

        // Frame3 "数据及参数查询"
        {"lblDanWei(2)",     K::Label,         "Frame3",    240,  600, 1395,  300, QT_TRANSLATE_NOOP("frmMain", "PM2.5浓度"),                    Transparent | BlackText},
        {"txtValue(0)",      K::TextBox,       "Frame3",   1560,  600, 1000,  270, "0",                                                          Centred},
        {"lblDanWei(0)",     K::Label,         "Frame3",   2640,  600, 3135,  255, QT_TRANSLATE_NOOP("frmMain", "ug/m3  值范围:0-999.9"),        Transparent | RedArial},
        {"lblDanWei(1)",     K::Label,         "Frame3",    240, 1080, 1395,  300, QT_TRANSLATE_NOOP("frmMain", "PM10浓度"),                     Transparent | BlackText},
        {"txtValue(1)",      K::TextBox,       "Frame3",   1560, 1080, 1000,  270, "0",                                                          Centred},
        {"lblDanWei(3)",     K::Label,         "Frame3",   2640, 1080, 3015,  255, QT_TRANSLATE_NOOP("frmMain", "ug/m3  值范围:0-1999.9"),       Transparent | RedArial},
        {"Line2",            K::Line,          "Frame3",    240, 2040, 6240, 2040, "",                                                           NoFlags},
        {"Label8(4)",        K::Label,         "Frame3",    240, 2400, 1215,  255, QT_TRANSLATE_NOOP("frmMain", "定时时长(ms)"),                 NoFlags},
        {"txtTimerSet",      K::TextBox,       "Frame3",   1680, 2400,  615,  270, "1000",                                                       NoFlags},
        {"comDoOnce",        K::Button,        "Frame3",   2640, 2280,  975,  375, QT_TRANSLATE_NOOP("frmMain", "单次"),                         NoFlags},
        {"cmdOneM",          K::Button,        "Frame3",   3960, 2280,  975,  375, QT_TRANSLATE_NOOP("frmMain", "循环"),                         NoFlags},
        {"cmdStopOnce",      K::Button,        "Frame3",   5280, 2280,  855,  375, QT_TRANSLATE_NOOP("frmMain", "停止"),                         NoFlags},
    };
    // clang-format on
    return table;
}

// One entry for each DropDown control of ControlTable, under the same name. The initial text given
// there is also found in the list here: COM4 at index 3 of Combo1, and the first item in each of
// the other four. Keep the two in step when changing either, or a box starts with a text its list
// does not offer. The item of Combo3 is the untranslated source text, as in ControlTable, and has
// to be translated in the same context, frmMain, for the two to match in another language.
const QList<ListEntry>& ListTable() {
    static const QList<ListEntry> lists = {
        {"Combo1", PortNames()},
        // Start-up replaces this list with 2400, 4800, 9600 and 19200.
        {"Combo2", {QStringLiteral("9600"), QStringLiteral("19200")}},
        {"Combo3", {QString::fromUtf8(QT_TRANSLATE_NOOP("frmMain", "无校验"))}},
        {"Combo4", {QStringLiteral("8")}},
        {"Combo5", {QStringLiteral("1")}},
    };
    return lists;
}

// Holds the 24 controls that are text boxes, multi-line boxes, drop-downs or buttons, plus
// Picture2; frames, labels, lines and images are left out. The order is independent of both the
// creation order and the layout. In Frame10, for example, it runs through the lefts 2160, 4800,
// 3480 and 840, and Command1 comes near the end although it stands beside cmdCom. A new input
// control therefore needs its own entry here, since its row in ControlTable does not give it a
// place in this sequence, and moving a control on the window leaves its tab position as it was.
const QStringList& TabOrder() {
    static const QStringList order = {
        "txtFunID",    "txtDataLength", "txtStartID", "txtStationID", "cmdReadAdd",  "txtSetID(0)",
        "txtSetID(1)", "cmdChangeID",   "Combo5",     "Combo4",       "Combo3",      "txtState",
        "txtCommand",  "Combo2",        "cmdCom",     "Combo1",       "txtValue(1)", "txtValue(0)",
        "txtTimerSet", "comDoOnce",     "cmdOneM",    "cmdStopOnce",  "Command1",    "Picture2",
    };
    return order;
}

} // namespace ui
