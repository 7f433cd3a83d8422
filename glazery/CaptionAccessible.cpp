#include "CaptionAccessible.h"

#include "CSkinDialog.h"

#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <mutex>

namespace
{

class CPieceAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    CPieceAccessible(QWidget* pWindow, CAPTION_PIECE piece)
        : m_pWindow(pWindow), m_piece(std::move(piece))
    {
    }

    bool isValid() const override { return !m_pWindow.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_pWindow ? m_pWindow->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_pWindow ? QAccessible::queryAccessibleInterface(m_pWindow.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return m_piece.nRole; }
    void setText(QAccessible::Text, const QString&) override {}
    QString text(QAccessible::Text nText) const override
    {
        return nText == QAccessible::Name && m_piece.fnName ? m_piece.fnName() : QString();
    }
    QRect rect() const override
    {
        if (!m_pWindow || !m_piece.fnRect)
            return {};
        return m_piece.fnRect().translated(m_pWindow->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_pWindow || !m_pWindow->isVisible();
        state.disabled = m_piece.fnEnabled && !m_piece.fnEnabled();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType nType) override
    {
        return nType == QAccessible::ActionInterface && m_piece.fnPress
                   ? static_cast<QAccessibleActionInterface*>(this)
                   : nullptr;
    }
    QStringList actionNames() const override
    {
        return m_piece.fnPress ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& strAction) override
    {
        if (strAction == pressAction() && m_piece.fnPress && isValid() && !state().disabled)
            m_piece.fnPress();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> m_pWindow;
    const CAPTION_PIECE m_piece;
};

QString& CloseName()
{
    static QString s_strClose = QStringLiteral("Close");
    return s_strClose;
}

QAccessibleInterface* SkinDialogFactory(const QString& /*strClass*/, QObject* pObject)
{
    auto* pDialog = dynamic_cast<CSkinDialog*>(pObject);
    if (!pDialog)
        return nullptr;
    std::vector<CAPTION_PIECE> pieces;
    if (pDialog->GetCloseButton())
    {
        CAPTION_PIECE close;
        close.fnName = [strClose = CloseName()] { return strClose; };
        close.fnRect = [pDialog]
        {
            const CRcButton* pButton = pDialog->GetCloseButton();
            return pButton ? pButton->GetRect().ToQRect() : QRect();
        };
        close.fnEnabled = [pDialog]
        {
            const CRcButton* pButton = pDialog->GetCloseButton();
            return pButton && pButton->GetButtonState() != BUTTON_DISABLED;
        };
        close.fnPress = [pDialog]
        { QMetaObject::invokeMethod(pDialog, &QWidget::close, Qt::QueuedConnection); };
        pieces.push_back(std::move(close));
    }
    return new CCaptionAccessible(pDialog, QAccessible::Dialog, std::move(pieces));
}

} // namespace

void CCaptionAccessible::InstallForSkinDialogs(const QString& strClose)
{
    if (!strClose.isEmpty())
        CloseName() = strClose;
    static std::once_flag s_once;
    std::call_once(s_once, [] { QAccessible::installFactory(&SkinDialogFactory); });
}

CCaptionAccessible::CCaptionAccessible(QWidget* pWindow, QAccessible::Role nRole,
                                       std::vector<CAPTION_PIECE> pieces,
                                       std::function<bool(const QWidget*)> fnLeaveOut)
    : QAccessibleWidget(pWindow, nRole), m_nRole(nRole), m_fnLeaveOut(std::move(fnLeaveOut))
{
    for (CAPTION_PIECE& piece : pieces)
        m_pieces.push_back(QAccessible::registerAccessibleInterface(
            new CPieceAccessible(pWindow, std::move(piece))));
}

CCaptionAccessible::~CCaptionAccessible()
{
    for (const QAccessible::Id id : m_pieces)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessible::State CCaptionAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (m_nRole == QAccessible::Window)
        state.modal = false;
    return state;
}

std::vector<QWidget*> CCaptionAccessible::Widgets() const
{
    // The children Qt itself would list, less the layout marks.
    std::vector<QWidget*> widgets;
    for (QObject* pObject : widget()->children())
    {
        auto* pChild = qobject_cast<QWidget*>(pObject);
        if (!pChild || pChild->isWindow() || qobject_cast<QMenu*>(pChild) ||
            pChild->objectName() == QLatin1String("qt_rubberband") ||
            (m_fnLeaveOut && m_fnLeaveOut(pChild)))
            continue;
        widgets.push_back(pChild);
    }
    return widgets;
}

int CCaptionAccessible::childCount() const
{
    return static_cast<int>(Widgets().size() + m_pieces.size());
}

QAccessibleInterface* CCaptionAccessible::child(int nIndex) const
{
    const std::vector<QWidget*> widgets = Widgets();
    if (nIndex < 0)
        return nullptr;
    if (nIndex < static_cast<int>(widgets.size()))
        return QAccessible::queryAccessibleInterface(widgets[static_cast<size_t>(nIndex)]);
    const size_t nPiece = static_cast<size_t>(nIndex) - widgets.size();
    return nPiece < m_pieces.size() ? QAccessible::accessibleInterface(m_pieces[nPiece]) : nullptr;
}

int CCaptionAccessible::indexOfChild(const QAccessibleInterface* pChild) const
{
    if (!pChild)
        return -1;
    const std::vector<QWidget*> widgets = Widgets();
    if (QObject* pObject = pChild->object())
    {
        const auto it = std::find(widgets.begin(), widgets.end(), pObject);
        return it == widgets.end() ? -1 : static_cast<int>(it - widgets.begin());
    }
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(pChild));
    const auto it = std::find(m_pieces.begin(), m_pieces.end(), id);
    return it == m_pieces.end() ? -1 : static_cast<int>(widgets.size() + (it - m_pieces.begin()));
}

QAccessibleInterface* CCaptionAccessible::childAt(int x, int y) const
{
    // The painted pieces lie over the window's ground, beside the widgets.
    for (const QAccessible::Id id : m_pieces)
    {
        QAccessibleInterface* pPiece = QAccessible::accessibleInterface(id);
        if (pPiece && pPiece->rect().contains(x, y))
            return pPiece;
    }
    return QAccessibleWidget::childAt(x, y);
}
