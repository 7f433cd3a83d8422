#pragma once
// The insert-disc dialog (template 139): asks for a blank disc (InsertDiscMode::Blank, the tray
// opened at start), for any writable disc (AnyWritable) or says the compilation does not fit
// (NoSpace). The two
// asking modes poll the writer every 500 ms (timer 1) and close with IDOK once a disc is there.
// Callers never use its result: they return and let the user try again.
//
// A real drive can take seconds to answer (spinning up, busy with another program): the dialog
// never asks it on its own thread. Its tray requests and the poll's questions go to a worker, one
// at a time, which posts the answer back.

#include "CDiscJobHandler.h"
#include "brenix/BrenixTypes.h"
#include "framework/CMessageTarget.h"
#include "framework/CWorkerThread.h"
#include "os/WinTypes.h"

#include "CSkinDialog.h"

#include <memory>

class CPngButtonWord;
class QLabel;

class CInsertDisc : public CSkinDialog, public CMessageTarget
{
    Q_OBJECT

public:
    enum
    {
        IDD = 139
    };
    static constexpr InsertDiscMode MODE_BLANK = InsertDiscMode::Blank;
    static constexpr InsertDiscMode MODE_NO_DISC = InsertDiscMode::AnyWritable;
    static constexpr InsertDiscMode MODE_NO_SPACE = InsertDiscMode::NoSpace;
    static constexpr UINT kPollTimer = 1;
    static constexpr UINT kPollMs = 500;

    CInsertDisc(brenix::BX_DEVICE_TYPE writer, InsertDiscMode nMode, QWidget* pParent = nullptr);
    ~CInsertDisc() override;

    int DoModal() { return exec(); }
    // The string id of a mode's message: IDS_INSERT_BLANK_DISC, IDS_NO_DISC or
    // IDS_NOT_ENOUGH_SPACE.
    static UINT MessageId(InsertDiscMode nMode);
    static bool IsPollingMode(InsertDiscMode nMode) { return nMode != MODE_NO_SPACE; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QLabel* GetMessageLabel() const { return m_pMessage; }
    CPngButtonWord* GetButton(UINT nId) const { return nId == IDOK ? m_btnClose : m_btnTray; }

protected:
    BOOL OnInitDialog() override;
    void OnPaint() override;
    QBrush OnCtlColor(QPalette* pDC, QWidget* pWnd, UINT nCtlColor) override;
    void reject() override;
    void OnPoll();
    // Hands the pending tray request and, in the asking modes, the question whether a disc is
    // there to the worker, unless it is still busy with the last ones.
    void StartDriveWork();
    void OnDriveAnswer(bool bDiscThere);

    enum TrayRequest
    {
        TRAY_NONE,
        TRAY_OPEN,
        TRAY_CLOSE,
    };

    brenix::BX_DEVICE_TYPE m_writer;
    InsertDiscMode m_nMode;
    // The window thread's alone: the worker is handed a copy.
    TrayRequest m_nTrayRequest = TRAY_NONE;
    CWorkerThread m_hDriveWorker;
    std::unique_ptr<QImage> m_pIcon;
    // Children of the dialog, which owns them.
    QLabel* m_pMessage;
    QLabel* m_pIconPlace;
    CPngButtonWord* m_btnTray;  // 1115 "Insert Disc"
    CPngButtonWord* m_btnClose; // 1, labelled "Cancel"
};
