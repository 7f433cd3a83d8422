#include "CEditEx.h"

#include "CMsgDlg.h"
#include "ValidateFileName.h"
#include "framework/WindowMessages.h"
#include "res/ResourceIds.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTimer>

// The editor's window: a frameless multi-line edit that reports its keys and focus loss.
class CEditExWindow : public QPlainTextEdit
{
public:
    CEditExWindow(CEditEx& editor, QWidget* pParent) : QPlainTextEdit(pParent), m_editor(editor)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAnywhere);
        // Tab moves the focus away, which ends the edit through focusOutEvent.
        setTabChangesFocus(true);
        setObjectName(QStringLiteral("NameEditor"));
        setProperty("DlgCtrlID", IDC_NAME_EDITOR);
    }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter ||
            pEvent->key() == Qt::Key_Escape)
        {
            // Set before the focus moves, because OnKillFocus reads it during that move.
            if (pEvent->key() == Qt::Key_Escape)
                m_editor.m_bCancelled = 1;
            if (parentWidget())
                parentWidget()->setFocus(Qt::OtherFocusReason);
            else
                clearFocus();
            // The key is not passed on, so Enter puts no line break into the name.
            return;
        }
        const QString strText = pEvent->text();
        const bool bControl = pEvent->matches(QKeySequence::Copy) ||
                              pEvent->matches(QKeySequence::Cut) ||
                              pEvent->key() == Qt::Key_Backspace || pEvent->key() == Qt::Key_Delete;
        // Only printable text is tested: arrow keys give no text, editing keys are exempt, and a
        // paste is checked in insertFromMimeData. With only digits allowed, "a" beeps and is
        // dropped.
        if (!m_editor.m_strAllowedChars.isEmpty() && !bControl && !strText.isEmpty() &&
            strText[0].isPrint() && !pEvent->matches(QKeySequence::Paste) &&
            !m_editor.IsAllowed(strText))
        {
            QApplication::beep();
            return;
        }
        QPlainTextEdit::keyPressEvent(pEvent);
    }

    void insertFromMimeData(const QMimeData* pSource) override
    {
        // A paste of characters outside the allowed set is dropped without a sound.
        if (!m_editor.m_strAllowedChars.isEmpty())
        {
            if (!pSource->hasText())
                return;
            if (!pSource->text().isEmpty() && !m_editor.IsAllowed(pSource->text()))
                return;
        }
        QPlainTextEdit::insertFromMimeData(pSource);
    }

    void focusOutEvent(QFocusEvent* pEvent) override
    {
        QPlainTextEdit::focusOutEvent(pEvent);
        // A context menu or a drag keeps the edit open.
        if (pEvent->reason() != Qt::PopupFocusReason)
            m_editor.OnKillFocus();
    }

private:
    CEditEx& m_editor;
};

CEditEx::CEditEx() = default;

CEditEx::~CEditEx()
{
    // Program end: the window, if any, goes with its list.
    m_pWnd.clear();
}

QPlainTextEdit* CEditEx::GetWindow() const
{
    return m_pWnd.data();
}

void CEditEx::SetRefusalHandler(std::function<void(QWidget*)> fnRefuse)
{
    m_fnRefuse = std::move(fnRefuse);
}

// Empty text passes. An empty allowed set would refuse any other text, so the callers test for
// that set first.
bool CEditEx::IsAllowed(const QString& strText) const
{
    for (const QChar ch : strText)
        if (!m_strAllowedChars.contains(ch))
            return false;
    return true;
}

BOOL CEditEx::StartEdit(int nItem, const QRect& rcName, QWidget* pList, const QString& strName,
                        const QString& strAllowed)
{
    m_nItem = nItem;
    m_strAllowedChars = strAllowed;
    m_strOriginal = strName;
    m_bCancelled = 0;
    if (m_pWnd)
        return TRUE;
    if (!pList)
        return FALSE;
    m_pList = pList;
    auto* pWnd = new CEditExWindow(*this, pList);
    m_pWnd = pWnd;
    pWnd->setFont(pList->font());
    pWnd->setGeometry(rcName);
    pWnd->setPlainText(m_strOriginal);
    // The name without its extension is selected, so typing replaces just that.
    const qsizetype nDot = m_strOriginal.lastIndexOf(QLatin1Char('.'));
    QTextCursor cursor = pWnd->textCursor();
    cursor.setPosition(0);
    // "report.txt" gets its first 6 characters selected, a name without a dot is selected whole,
    // and ".txt" gets no selection.
    cursor.setPosition(nDot < 0 ? m_strOriginal.size() : nDot, QTextCursor::KeepAnchor);
    pWnd->setTextCursor(cursor);
    pWnd->ensureCursorVisible();
    pWnd->show();
    pWnd->setFocus(Qt::OtherFocusReason);
    return TRUE;
}

void CEditEx::OnKillFocus()
{
    if (!m_pWnd || m_bEnding)
        return;
    m_bEnding = true;
    CEditExWindow* pWnd = m_pWnd;
    QString strName = pWnd->toPlainText();
    // Leading white space goes.
    qsizetype nStart = 0;
    while (nStart < strName.size() && strName[nStart].isSpace())
        ++nStart;
    strName = strName.mid(nStart);

    QWidget* pList = m_pList;
    if (strName.isEmpty())
    {
        pWnd->setPlainText(m_strOriginal);
    }
    else if (strName.startsWith(QLatin1Char('.')) || ValidateFileName(strName) != 0)
    {
        if (m_fnRefuse)
            m_fnRefuse(pList);
        else
            CMsgDlg::ShowMessage(IDS_INVALID_FILE_NAME, CMsgDlg::BUTTONS_OK, CMsgDlg::ICON_WARNING,
                                 pList);
        pWnd->setPlainText(m_strOriginal);
    }
    else if (pList && pList->parentWidget() && !m_bCancelled)
    {
        int params[2] = {m_nItem, pList->property("DlgCtrlID").toInt()};
        SendMessage(pList->parentWidget(), WM_RENAME_DONE, reinterpret_cast<WPARAM>(&strName),
                    reinterpret_cast<LPARAM>(params));
    }
    m_pWnd.clear();
    pWnd->hide();
    pWnd->deleteLater();
    m_bEnding = false;
}

// The editor is a local static, so callers must not delete the pointer.
CEditEx* GetNameEditor()
{
    static CEditEx s_editor;
    return &s_editor;
}
