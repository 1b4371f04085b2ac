#pragma once
// The data source and the delegate of a CheckPickerPanel. Each operation does nothing (no
// rows, no cell, rows 0 high) unless overridden.

#include "platform/ui/lists/TableView.h"

#include <memory>

class CheckPickerPanel;

class CheckPickerPanelDataSource {
public:
    virtual ~CheckPickerPanelDataSource() = default;
    virtual int checkPickerPanelNumberOfRowsInSection(CheckPickerPanel& /*panel*/, int /*section*/) { return 0; }
    virtual std::shared_ptr<platform::ui::TableViewCell> checkPickerPanelCellForIndexPath(
        CheckPickerPanel& /*panel*/, const platform::ui::IndexPath& /*indexPath*/) {
        return nullptr;
    }
};

class CheckPickerPanelDelegate {
public:
    virtual ~CheckPickerPanelDelegate() = default;
    virtual void checkPickerPanelDidSelectIndexPath(CheckPickerPanel& /*panel*/,
                                                    const platform::ui::IndexPath& /*indexPath*/) {}
    virtual double checkPickerPanelHeightForRowAtIndexPath(CheckPickerPanel& /*panel*/,
                                                           const platform::ui::IndexPath& /*indexPath*/) {
        return 0;
    }
    virtual void checkPickerPanelCancel(CheckPickerPanel& /*panel*/) {}
};
