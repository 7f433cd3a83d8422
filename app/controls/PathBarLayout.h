#pragma once
// The breadcrumb bar's logic: a path split into components, their paths and names, which
// segments fit a bar of a given width (the squeezed case included), the hit test, and the
// entries of the drop-down menus. Plain functions over injected measuring and file system
// queries, so the layouts are tested without a window.
//
// Linux paths: component 0 is Computer (the empty string), component 1 the drive (the mount point
// holding the path), then every folder below it.

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Segment types.
constexpr int SEG_FOLDER = 0;         // name and a 15-pixel arrow zone
constexpr int SEG_FOLDER_NOARROW = 1; // the last folder when it has no sub-folders
constexpr int SEG_LEAD_ARROW = 2;     // every component fitted
constexpr int SEG_LEAD_CHEVRON = 3;   // some are hidden
constexpr int SEG_DROPDOWN = 4;

// Segment states.
constexpr int SEG_NORMAL = 0;
constexpr int SEG_PRESSED = 1;
constexpr int SEG_HOT = 3;

// Components of the leading and the drop-down segment.
constexpr int COMPONENT_LEAD = -1;
constexpr int COMPONENT_NONE = -2;

constexpr int kArrowZone = 15;
constexpr int kDropDownWidth = 17;

struct PathSegment
{
    QRect rect;
    int bArrowHot = 0;
    int state = SEG_NORMAL;
    QString name;
    int component = COMPONENT_NONE;
    int type = SEG_FOLDER;
};

struct PathMenuEntry
{
    QString strPath; // empty stands for Computer
    QString strName;
    int bChecked = 0;
    int nIcon = -1;
};

// The queries the bar makes of the system.
struct PathBarEnv
{
    std::function<int(const QString&)> measure;         // text width in the path font
    std::function<QString(const QString&)> driveRootOf; // mount point holding a path
    std::function<QString(const QString&)> driveName;   // display name of a drive
    std::function<bool(const QString&)> hasSubFolders;
    QString strComputer;    // string 180 "Computer"
    QString strDesktopName; // string 187 "Desktop"
    QString strMyComputer;  // string 130 "My Computer"
};

// Component 0 is empty; component 1 the drive root of the path (the path itself when no drive
// holds it and it is not absolute); then the folders below it. An empty path gives one component.
QStringList SplitComponents(const QString& strPath, const PathBarEnv& env);
// Components 1 ... k joined with '/' (the drive root as it is); k = 0 gives Computer's name.
QString ComponentPath(const QStringList& components, int k, const PathBarEnv& env);
QString ComponentName(const QStringList& components, int k, const PathBarEnv& env);

// The segments in drawing order for a bar nWidth pixels wide.
std::vector<PathSegment> LayoutSegments(const QStringList& components, int nWidth, bool bHasSub,
                                        const PathBarEnv& env);

// The component under pt: COMPONENT_NONE when there are no segments or pt lies right of the
// last component segment.
int HitTestComponent(const std::vector<PathSegment>& segments, const QPoint& pt);

// Whether strCurrent is strCandidate or lies inside it (one trailing '/' of the candidate is
// ignored); both empty counts.
bool LiesInside(const QString& strCurrent, const QString& strCandidate);

// Sub-folders of a folder that are not hidden, in listing order.
QStringList ListSubFolders(const QString& strFolder);
// HasVisibleSubfolders, and true for the empty path (Computer has drives).
bool HasSubFolders(const QString& strFolder);

// The drop-down entries of a component (icons not set). nSegmentCount counts the component
// segments shown; drives lists Computer's drives (mount points).
std::vector<PathMenuEntry> BuildMenuEntries(const QStringList& components, int nComponent,
                                            int nShownComponents, const QString& strDesktop,
                                            const QStringList& drives, const QString& strCurrent,
                                            const PathBarEnv& env);
