// Ids and texts of the main dialog, shared by every toolkit that draws it.
#pragma once

#include "text/TextId.h"

namespace dialog {

inline constexpr int TemplateId = 300;
inline constexpr int IconGroupId = 200;

// Results of a modal run, as the Windows dialog manager numbers them.
inline constexpr int ResultOk = 1;
inline constexpr int ResultCancel = 2;

enum ControlId : int {
    GenerateButton = 1,
    CancelButton = 2,
    PackageLabel = 400,
    PackageEdit = 402,
    PackageBrowse = 403,
    TargetLabel = 404,
    TargetEdit = 405,
    TargetBrowse = 406,
    IconLabel = 407,
    IconEdit = 408,
    IconBrowse = 409,
    FileNameLabel = 410,
    FileNameEdit = 411,
    VersionLabel = 412,
    DisplayNameLabel = 414,
    DisplayNameEdit = 415,
    VersionEdit = 416,
};

struct ControlText {
    int control;
    TextId text;
};

// Label and button texts replaced when the dialog opens.
inline constexpr ControlText InitialTexts[] = {
    {PackageLabel, TextId::PackageLabel},     {TargetLabel, TextId::TargetLabel},
    {FileNameLabel, TextId::FileNameLabel},   {VersionLabel, TextId::VersionLabel},
    {IconLabel, TextId::IconLabel},           {DisplayNameLabel, TextId::DisplayNameLabel},
    {GenerateButton, TextId::GenerateButton}, {CancelButton, TextId::CancelButton},
};

// One tip per edit control, added in this order; buttons and labels have none.
inline constexpr ControlText ToolTips[] = {
    {PackageEdit, TextId::PackageTip},   {TargetEdit, TextId::TargetTip},
    {FileNameEdit, TextId::FileNameTip}, {DisplayNameEdit, TextId::DisplayNameTip},
    {VersionEdit, TextId::VersionTip},   {IconEdit, TextId::IconTip},
};

// The rows from top to bottom, for toolkits that lay the dialog out themselves; 0 = no browse button.
struct Row {
    int label;
    int edit;
    int browse;
};
inline constexpr Row Rows[] = {
    {PackageLabel, PackageEdit, PackageBrowse}, {TargetLabel, TargetEdit, TargetBrowse},
    {FileNameLabel, FileNameEdit, 0},           {DisplayNameLabel, DisplayNameEdit, 0},
    {VersionLabel, VersionEdit, 0},             {IconLabel, IconEdit, IconBrowse},
};

// Controls that take the focus, in the template's order, which is also the tab order.
inline constexpr int TabOrder[] = {
    PackageEdit, PackageBrowse, TargetEdit, TargetBrowse, FileNameEdit, DisplayNameEdit,
    VersionEdit, IconEdit,      IconBrowse, GenerateButton, CancelButton,
};

} // namespace dialog
