/*
 * Passes both arguments on to CDlgLoadFiles, which does all the work.
 */
#include "CDlgLoadFilesDes.h"

CDlgLoadFilesDes::CDlgLoadFilesDes(QWidget* pPane, QWidget* pParent) : CDlgLoadFiles(pPane, pParent)
{
}
