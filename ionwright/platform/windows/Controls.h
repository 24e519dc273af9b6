#pragma once
// Every standard control.
#include <ionwright/platform/windows/Button.h>
#include <ionwright/platform/windows/ComboBox.h>
#include <ionwright/platform/windows/Edit.h>
#include <ionwright/platform/windows/ListBox.h>
#include <ionwright/platform/windows/ProgressCtrl.h>
#include <ionwright/platform/windows/ScrollBar.h>
#include <ionwright/platform/windows/Static.h>
#include <ionwright/platform/windows/StatusBar.h>
#include <ionwright/platform/windows/TabCtrl.h>
#include <ionwright/platform/windows/ToolTipCtrl.h>
