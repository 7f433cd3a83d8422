/*
 * Breaks a path into components and derives from that list what a breadcrumb bar shows and does.
 * SplitComponents makes the list, and its indexes are the currency of the rest: LayoutSegments
 * stores them in the segments, HitTestComponent hands one back for a point, and BuildMenuEntries
 * turns it into menu entries. The layout order of lead, components and drop-down is a contract,
 * since the hit test finds the last component by its position. The functions keep no state between
 * calls; env.measure must be set for a layout, while driveRootOf and driveName may be empty.
 */
#include "PathBarLayout.h"

#include "media/MediaScan.h"

#include <QDir>
#include <QDirIterator>

QStringList SplitComponents(const QString& strPath, const PathBarEnv& env)
{
    QStringList components{QString()};
    if (strPath.isEmpty())
        return components;
    QString strRoot = env.driveRootOf ? env.driveRootOf(strPath) : QString();
    // Without a drive root an absolute path hangs below "/", while a relative one becomes
    // component 1 whole and leaves nothing to split.
    if (strRoot.isEmpty())
        strRoot = strPath.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : strPath;
    components.append(strRoot);
    // The root is cut off by length, so it has to be a prefix of the path. With root "/media/usb",
    // "/media/usb/a//b" leaves "/a//b", and skipping empty parts gives "a" and "b".
    const QString strRest = strPath.mid(strRoot.size());
    for (const QString& strPiece : strRest.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.append(strPiece);
    return components;
}

QString ComponentPath(const QStringList& components, int k, const PathBarEnv& env)
{
    if (k <= 0)
        return env.strComputer;
    QString strPath = components.value(1);
    for (int i = 2; i <= k && i < components.size(); ++i)
    {
        // The root "/" already ends in a slash and "/media/usb" does not; the test gives "/home"
        // and "/media/usb/a" without a doubled slash.
        if (!strPath.endsWith(QLatin1Char('/')))
            strPath += QLatin1Char('/');
        strPath += components[i];
    }
    return strPath;
}

QString ComponentName(const QStringList& components, int k, const PathBarEnv& env)
{
    const QString strText = components.value(k);
    if (k == 0 && strText.isEmpty())
        return env.strComputer;
    if (k == 1 && env.driveName)
        return env.driveName(strText);
    return strText;
}

std::vector<PathSegment> LayoutSegments(const QStringList& components, int nWidth, bool bHasSub,
                                        const PathBarEnv& env)
{
    const int nCount = static_cast<int>(components.size());
    auto need = [&](int i, bool bArrow)
    { return env.measure(ComponentName(components, i, env)) + (bArrow ? 23 : 8); };
    // Components are fitted from the last one backwards, so the ancestors are dropped first. At
    // width 300 there are 238 pixels: needs of 108 and 83 leave 47, a third of 63 stops the loop,
    // and nFitted is 2.
    int nAvailable = nWidth - 62;
    int nFitted = 0;
    for (int i = nCount - 1; i >= 0 && nAvailable > 0; --i)
    {
        const int nNeed = need(i, i != nCount - 1 || bHasSub);
        if (nNeed > nAvailable)
            break;
        nAvailable -= nNeed;
        ++nFitted;
    }

    std::vector<PathSegment> segments;
    PathSegment lead;
    lead.rect = QRect(0, 0, kArrowZone, 0);
    lead.component = COMPONENT_LEAD;
    lead.type = nFitted < nCount ? SEG_LEAD_CHEVRON : SEG_LEAD_ARROW;
    segments.push_back(lead);

    int x = kArrowZone;
    auto add = [&](int i, int nSegWidth, int nType)
    {
        PathSegment seg;
        seg.rect = QRect(x, 0, nSegWidth, 0);
        seg.name = ComponentName(components, i, env);
        seg.component = i;
        seg.type = nType;
        segments.push_back(seg);
        x += nSegWidth;
    };
    const int nLastType = bHasSub ? SEG_FOLDER : SEG_FOLDER_NOARROW;
    // With fewer than two fitted, the last two components are still shown and share the space. At
    // width 300 with needs of 150 and 200, w1 becomes max(80, 38) = 80 and the last gets min(200,
    // 158) = 158, together the available 238. A w1 of 80 or less is not cut.
    if (nCount >= 2 && nFitted < 2)
    {
        int w1 = need(nCount - 2, true);
        const int w2 = need(nCount - 1, bHasSub);
        if (w1 > 80)
            w1 = qMax(80, nWidth - w2 - 62);
        add(nCount - 2, w1, SEG_FOLDER);
        add(nCount - 1, qMin(w2, nWidth - w1 - 62), nLastType);
    }
    else
    {
        for (int i = nCount - nFitted; i < nCount; ++i)
        {
            const bool bLast = i == nCount - 1;
            add(i, need(i, !bLast || bHasSub), bLast ? nLastType : SEG_FOLDER);
        }
    }

    PathSegment drop;
    drop.rect = QRect(nWidth - kDropDownWidth, 0, kDropDownWidth - 1, 0);
    drop.component = COMPONENT_NONE;
    drop.type = SEG_DROPDOWN;
    segments.push_back(drop);
    return segments;
}

int HitTestComponent(const std::vector<PathSegment>& segments, const QPoint& pt)
{
    // The drop-down is the final segment, so the one before it bounds the hit area. Segment
    // heights are 0, which is why only x is compared and QRect::contains would not do.
    if (segments.size() < 2)
        return COMPONENT_NONE;
    const PathSegment& last = segments[segments.size() - 2];
    if (pt.x() >= last.rect.left() + last.rect.width())
        return COMPONENT_NONE;
    for (const PathSegment& seg : segments)
        if (pt.x() >= seg.rect.left() && pt.x() < seg.rect.left() + seg.rect.width())
            return seg.component;
    return COMPONENT_NONE;
}

bool LiesInside(const QString& strCurrent, const QString& strCandidate)
{
    if (strCurrent.isEmpty() && strCandidate.isEmpty())
        return true;
    QString strBase = strCandidate;
    // A lone "/" keeps its slash, otherwise the base would become empty and match nothing.
    if (strBase.size() > 1 && strBase.endsWith(QLatin1Char('/')))
        strBase.chop(1);
    if (strBase.isEmpty() || !strCurrent.startsWith(strBase))
        return false;
    // The character after the prefix decides: "/a/b" holds "/a/b/c" but not "/a/bc". The size
    // comparison comes first so that the index stays within strCurrent.
    return strCurrent.size() == strBase.size() || strBase.endsWith(QLatin1Char('/')) ||
           strCurrent[strBase.size()] == QLatin1Char('/');
}

QStringList ListSubFolders(const QString& strFolder)
{
    QStringList folders;
    // Hidden folders (a leading dot) are left out, as the listing's hidden attribute says.
    QDirIterator it(strFolder, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext())
    {
        it.next();
        if (it.fileName().startsWith(QLatin1Char('.')))
            continue;
        folders.append(it.filePath());
    }
    return folders;
}

bool HasSubFolders(const QString& strFolder)
{
    return strFolder.isEmpty() || HasVisibleSubfolders(strFolder);
}

std::vector<PathMenuEntry> BuildMenuEntries(const QStringList& components, int nComponent,
                                            int nShownComponents, const QString& strDesktop,
                                            const QStringList& drives, const QString& strCurrent,
                                            const PathBarEnv& env)
{
    std::vector<PathMenuEntry> entries;
    const int nCount = static_cast<int>(components.size());
    if (nComponent == COMPONENT_LEAD)
    {
        // The hidden ancestors, nearest first, then the desktop.
        for (int k = nCount - nShownComponents - 1; k >= 0; --k)
        {
            // Computer's entry is built by hand because ComponentPath gives a display name for 0,
            // while an entry's path must be empty there. With 5 components and 2 shown, k runs 2,
            // 1, 0.
            if (k == 0)
                entries.push_back({QString(), env.strComputer, 0, -1});
            else
                entries.push_back(
                    {ComponentPath(components, k, env), ComponentName(components, k, env), 0, -1});
        }
        if (!strDesktop.isEmpty())
            entries.push_back({strDesktop, env.strDesktopName, 0, -1});
        return entries;
    }
    if (nComponent == 0)
    {
        const QString strCurrentDrive =
            env.driveRootOf && !strCurrent.isEmpty() ? env.driveRootOf(strCurrent) : QString();
        for (const QString& strDrive : drives)
        {
            // A single component means the bar stands at Computer itself, so no drive is checked.
            const bool bChecked = nCount != 1 && strDrive == strCurrentDrive;
            entries.push_back({strDrive, env.driveName ? env.driveName(strDrive) : strDrive,
                               bChecked ? 1 : 0, -1});
        }
        return entries;
    }
    if (nComponent < 0 || nComponent >= nCount)
        return entries;
    for (const QString& strFolder : ListSubFolders(ComponentPath(components, nComponent, env)))
    {
        // The last component has no child on the current path, so only earlier ones can have a
        // checked entry: below "/home", the current "/home/u/Pics" checks "/home/u".
        const bool bChecked = nComponent < nCount - 1 && LiesInside(strCurrent, strFolder);
        entries.push_back({strFolder, strFolder.mid(strFolder.lastIndexOf(QLatin1Char('/')) + 1),
                           bChecked ? 1 : 0, -1});
    }
    return entries;
}
