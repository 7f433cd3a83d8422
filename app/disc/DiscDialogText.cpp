/*
 * Looks up the current module's text and treats a missing module like an empty text: both give the
 * default.
 */
#include "DiscDialogText.h"

#include "framework/CResourceModule.h"

QString DiscDialogText(UINT nDialog, UINT nControl, const char* pszDefault)
{
    const CResourceModule* pModule = CResourceModule::GetCurrent();
    const QString strText = pModule ? pModule->GetDialogText(nDialog, nControl) : QString();
    return strText.isEmpty() ? QString::fromUtf8(pszDefault) : strText;
}
