#pragma once
// The breadcrumb bar over the main window's path combo: "Computer", the drive, then each folder,
// each with an arrow that opens a menu of the folders below it. It never navigates itself: it
// posts WM_USER + 105 (show the combo instead), + 106 (a path was chosen, in
// g_strPathBarChoice()) and + 107 (open the combo's list) to its parent, which calls SetPath.
// The segment layout is PathBarLayout's; this draws it and runs the menus (CMenuEx).

#include "PathBarLayout.h"
#include "framework/AppMessages.h"
#include "os/WinTypes.h"

#include <QWidget>

#include <memory>
#include <vector>

class CImageList;
class CMenuEx;

constexpr UINT ID_PATHBAR_FIRST_ENTRY = 33784;
constexpr int kPathBarMaxEntries = 500;

// The path the bar chose last.
QString& g_strPathBarChoice();

class CPathNavBar : public QWidget
{
public:
    explicit CPathNavBar(QWidget* pParent = nullptr);
    ~CPathNavBar() override;

    void SetPath(const QString& strPath);
    QString GetPath() const { return m_strPath; }
    // A mount point of a listed drive.
    static BOOL IsDriveRoot(const QString& strPath);

    const std::vector<PathSegment>& GetSegments() const { return m_segments; }
    const QStringList& GetComponents() const { return m_components; }
    QString GetComponentPath(int k) const;
    int HitTestComponent(const QPoint& pt) const;
    std::vector<PathMenuEntry> BuildMenuEntries(int nComponent) const;
    // Opens the component's drop-down; returns when it closed.
    void ShowSegmentMenu(int nComponent);
    // The menu shown now; null when none is open.
    CMenuEx* GetOpenMenu() const { return m_pOpenMenu; }
    int GetMenuComponent() const { return m_nMenuComponent; }

    // Icons of the drop-down entries; not owned.
    void SetImageList(CImageList* pImageList) { m_pImageList = pImageList; }
    // The file-system queries (tests give fakes); the real ones by default.
    void SetEnv(PathBarEnv env);
    const PathBarEnv& GetEnv() const { return m_env; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void DrawSegment(QPainter& dc, const PathSegment& seg) const;
    void SetState(PathSegment& seg, int nState);
    void PostToParent(UINT message);

    QString m_strPath;
    std::vector<PathSegment> m_segments;
    QStringList m_components;
    std::vector<PathMenuEntry> m_menuEntries;
    int m_bMenuOpen = 0;
    int m_bSwitchMenu = 0;
    int m_nMenuComponent = -2;
    int m_bTracking = 0;
    CImageList* m_pImageList = nullptr;
    int m_bLaidOut = 0;
    PathBarEnv m_env;
    CMenuEx* m_pOpenMenu = nullptr;
};
