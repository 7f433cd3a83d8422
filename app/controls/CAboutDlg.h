#pragma once
// The about box (template 100): the program's logo, product line, version (from config.ini),
// rights notice, the maker's web address as a link, a divider and the legal warning. It is
// closed with the caption's close button.

#include "os/WinTypes.h"

#include "CSkinDialog.h"

#include <QString>

#include <optional>

class CPngButtonWord;
class QLabel;

class CAboutDlg : public CSkinDialog
{
    Q_OBJECT

public:
    enum
    {
        IDD = 100
    };

    CAboutDlg(QWidget* pParent = nullptr);
    ~CAboutDlg() override;

    int DoModal() { return exec(); }

    // Key "Version" of section "VER" of config.ini in the program folder; without it the
    // build's version.
    static QString ReadVersion();

    // The layout correction of some translations at a display scale of 1.25: the last n
    // characters of the warning move to the front of control 1049, which moves d pixels.
    struct LayoutFix
    {
        int n;
        int d;
    };
    static std::optional<LayoutFix> LayoutFixFor(const QString& strLangCode, double dScaleX,
                                                 double dScaleY);

    QLabel* GetVersionLabel() const { return m_pVersion; }
    QLabel* GetLink() const { return m_pLink; }

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;
    // NM_CLICK of the link: opens the maker's web site.
    void OnClickLink(const QString& strLink);

    CPngButtonWord* m_btnOK; // button 1, invisible; a child of the dialog
    QLabel* m_pLogo;
    QLabel* m_pProduct;
    QLabel* m_pVersion;
    QLabel* m_pRights;
    QLabel* m_pLink;
    QLabel* m_pWarning;
    QWidget* m_pDivider; // marks where the divider runs
};
