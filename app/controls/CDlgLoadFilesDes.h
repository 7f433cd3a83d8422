#pragma once
// The loading window of the destination pane.

#include "CDlgLoadFiles.h"

class CDlgLoadFilesDes : public CDlgLoadFiles
{
public:
    explicit CDlgLoadFilesDes(QWidget* pPane, QWidget* pParent = nullptr);
};
