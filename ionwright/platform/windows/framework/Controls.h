#pragma once
// Every standard control.
#include <ionwright/platform/windows/framework/Button.h>
#include <ionwright/platform/windows/framework/ComboBox.h>
#include <ionwright/platform/windows/framework/Edit.h>
#include <ionwright/platform/windows/framework/ListBox.h>
#include <ionwright/platform/windows/framework/ProgressCtrl.h>
#include <ionwright/platform/windows/framework/ScrollBar.h>
#include <ionwright/platform/windows/framework/Static.h>
#include <ionwright/platform/windows/framework/StatusBar.h>
#include <ionwright/platform/windows/framework/TabCtrl.h>
#include <ionwright/platform/windows/framework/ToolTipCtrl.h>
