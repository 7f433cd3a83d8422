#include "CEraseWarningDlg.h"

#include "controls/CPngButtonWord.h"
#include "os/StringTable.h"
#include "res/ResourceIds.h"

namespace
{

// Fills the "%s" conversions of strFormat in order; a value's own "%s" stays as it is.
QString Fill(QString strFormat, const QStringList& values)
{
    qsizetype nFrom = 0;
    for (const QString& strValue : values)
    {
        const qsizetype nAt = strFormat.indexOf(QLatin1String("%s"), nFrom);
        if (nAt < 0)
            break;
        strFormat.replace(nAt, 2, strValue);
        nFrom = nAt + strValue.size();
    }
    return strFormat;
}

} // namespace

CEraseWarningDlg::CEraseWarningDlg(const QString& strLabel, const QString& strMedium,
                                   QWidget* pParent)
    : CMsgDlg(MessageText(strLabel, strMedium), BUTTONS_OK_CANCEL, ICON_WARNING, pParent)
{
}

QString CEraseWarningDlg::MessageText(const QString& strLabel, const QString& strMedium)
{
    if (strLabel.isEmpty())
        return Fill(os::LoadResString(IDS_CONFIRM_ERASE_UNNAMED), {strMedium});
    return Fill(os::LoadResString(IDS_CONFIRM_ERASE_NAMED), {strLabel, strMedium});
}

BOOL CEraseWarningDlg::OnInitDialog()
{
    CMsgDlg::OnInitDialog();
    m_btnOK->setText(os::LoadResString(IDS_ERASE));
    // Erasing is what cannot be undone: a reflexive Enter cancels.
    m_btnCancel->setFocus();
    return TRUE;
}
