// Resource ids of the program, in blocks: templates and menus, strings,
// icons, controls, commands.
#pragma once

// Dialog templates and the menu bar.
#define IDD_ABOUTBOX 100
#define IDD_NOMVANE_DIALOG 102
#define IDR_MAINMENU 129

// Strings.
#define IDS_ABOUTBOX 101

// Icons.
#define IDR_MAINFRAME 4

// Controls of the main window.
#define IDC_EDIT_DIR 1000
#define IDC_BUTTON_BROWSE 1001
#define IDC_EDIT_SEARCH 1002
#define IDC_EDIT_REPLACE 1003
#define IDC_CHECK_NOREPLACE 1004
#define IDC_RADIO_FIRSTONLY 1005
#define IDC_RADIO_REPLACEALL 1006
#define IDC_PROGRESS 1007

// Commands: the window menu's About item, and the menu bar's items.
#define IDM_ABOUTBOX 0x0010
#define ID_FILE_EXIT 32771
#define ID_HELP_ABOUT 32772
