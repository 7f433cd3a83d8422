#pragma once
// A radio button: its image at its own size at the left, the caption right of it. Checking one
// unchecks the other radio buttons of its group; clicking a checked one changes nothing. A group
// runs, among the parent's children in creation order (the dialog's tab order), from a button
// marked as a group start to the next one, as a dialog template's WS_GROUP marks do.

#include "controls/CPngButtonBase.h"

class CRadioButton : public CPngButtonBase
{
    Q_OBJECT

public:
    explicit CRadioButton(QWidget* pParent = nullptr);
    ~CRadioButton() override;

    // The eight radio images of the skin folder.
    void LoadImages();
    // The caption's font: a regular font of nPoints points (points x 96 / 72 pixels).
    void SetTextFont(const QString& strFace, int nPoints);

    // BM_GETCHECK: 1 checked, 0 not.
    int GetCheck() const { return m_bChecked ? 1 : 0; }
    // BM_SETCHECK: non-zero checks the button and unchecks the others of its group a moment
    // later (posted, as the system does); 0 unchecks it.
    void SetCheck(int nCheck);
    // WS_GROUP: this button starts a group.
    void SetGroupStart(bool bStart) { m_bGroupStart = bStart; }
    bool IsGroupStart() const { return m_bGroupStart; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    // The reflected BN_CLICKED.
    void OnClicked();

    // Normal, hover, pressed, disabled of each set.
    std::unique_ptr<QImage> m_pImgUnchecked[4];
    std::unique_ptr<QImage> m_pImgChecked[4];
    QFont m_pFont;
    QColor m_brText;
    std::unique_ptr<QFont> m_pFontUser;
    BOOL m_bChecked = FALSE;
    bool m_bGroupStart = false;
};
