#pragma once
// The warning before a disc is erased. It names the disc, by its label and its medium, and asks
// with the verb itself ("Erase") beside Cancel; Cancel has the focus, so Enter keeps the data.

#include "controls/CMsgDlg.h"

#include <QString>

class CEraseWarningDlg : public CMsgDlg
{
    Q_OBJECT

public:
    // strLabel: the disc's label (may be empty); strMedium: "DVD+RW", "CD-RW", ...
    CEraseWarningDlg(const QString& strLabel, const QString& strMedium, QWidget* pParent = nullptr);

    // The warning's text for that disc.
    static QString MessageText(const QString& strLabel, const QString& strMedium);

protected:
    BOOL OnInitDialog() override;
};
