/*
 * Forwards pane and parent to the base class, whose behaviour stays unchanged.
 */
#include "CDlgLoadFilesSrc.h"

CDlgLoadFilesSrc::CDlgLoadFilesSrc(QWidget* pPane, QWidget* pParent) : CDlgLoadFiles(pPane, pParent)
{
}
