// commctrl.h: common controls: the list view and the tree view. Their
// numbers live in commctrl.rh.
#ifndef CE_COMMCTRL_H
#define CE_COMMCTRL_H
/* As with the SDK's headers, windows.h comes first. */
#ifndef CE_WINDOWS_H
#error "include <windows.h> before <commctrl.h>"
#endif
#include "commctrl.rh"

#ifndef RC_INVOKED

#define WC_LISTVIEWW u"SysListView32"
#define WC_TREEVIEWW u"SysTreeView32"
#define WC_LISTVIEW WC_LISTVIEWW
#define WC_TREEVIEW WC_TREEVIEWW

typedef struct tagINITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
static_assert(sizeof(INITCOMMONCONTROLSEX) == 8, "INITCOMMONCONTROLSEX is 8 bytes");

/* list view */
typedef struct tagLVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
} LVITEMW, *LPLVITEMW;
typedef LVITEMW LVITEM;
typedef LPLVITEMW LPLVITEM;

typedef struct tagLVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
} LVCOLUMNW, *LPLVCOLUMNW;
typedef LVCOLUMNW LVCOLUMN;
typedef LPLVCOLUMNW LPLVCOLUMN;

typedef struct tagNMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;

typedef struct tagNMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;

/* tree view */
struct _TREEITEM;
typedef struct _TREEITEM* HTREEITEM;
#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)0xFFFF0000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)0xFFFF0001)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)0xFFFF0002)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)0xFFFF0003)

typedef struct tagTVITEMW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
} TVITEMW, *LPTVITEMW;
typedef TVITEMW TVITEM;
typedef LPTVITEMW LPTVITEM;

typedef struct tagTVINSERTSTRUCTW {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEMW item;
} TVINSERTSTRUCTW, *LPTVINSERTSTRUCTW;
typedef TVINSERTSTRUCTW TVINSERTSTRUCT;
typedef LPTVINSERTSTRUCTW LPTVINSERTSTRUCT;

typedef struct tagNMTREEVIEWW {
    NMHDR hdr;
    UINT action;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
} NMTREEVIEWW, *LPNMTREEVIEWW;
typedef NMTREEVIEWW NMTREEVIEW;
typedef LPNMTREEVIEWW LPNMTREEVIEW;
/* The older names of the same structures. */
typedef LVITEMW LV_ITEM;
typedef LVCOLUMNW LV_COLUMN;
typedef TVITEMW TV_ITEM;
typedef TVINSERTSTRUCTW TV_INSERTSTRUCT;
typedef NMLISTVIEW NM_LISTVIEW;
typedef NMTREEVIEWW NM_TREEVIEW;

/* The messages by their generic names (programs are Unicode). */
#define LVM_GETITEM LVM_GETITEMW
#define LVM_SETITEM LVM_SETITEMW
#define LVM_INSERTITEM LVM_INSERTITEMW
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNW
#define LVM_GETITEMTEXT LVM_GETITEMTEXTW
#define LVM_SETITEMTEXT LVM_SETITEMTEXTW
#define TVM_INSERTITEM TVM_INSERTITEMW
#define TVM_GETITEM TVM_GETITEMW
#define TVM_SETITEM TVM_SETITEMW

/* List view messages as calls. */
#define ListView_GetItemCount(hwnd) ((int)SendMessageW((hwnd), LVM_GETITEMCOUNT, 0, 0L))
#define ListView_InsertItem(hwnd, pitem) \
    ((int)SendMessageW((hwnd), LVM_INSERTITEMW, 0, (LPARAM)(const LVITEMW*)(pitem)))
#define ListView_InsertColumn(hwnd, iCol, pcol) \
    ((int)SendMessageW((hwnd), LVM_INSERTCOLUMNW, (WPARAM)(int)(iCol), (LPARAM)(const LVCOLUMNW*)(pcol)))
#define ListView_DeleteItem(hwnd, i) ((BOOL)SendMessageW((hwnd), LVM_DELETEITEM, (WPARAM)(int)(i), 0L))
#define ListView_DeleteAllItems(hwnd) ((BOOL)SendMessageW((hwnd), LVM_DELETEALLITEMS, 0, 0L))
#define ListView_GetItem(hwnd, pitem) ((BOOL)SendMessageW((hwnd), LVM_GETITEMW, 0, (LPARAM)(LVITEMW*)(pitem)))
#define ListView_SetItem(hwnd, pitem) ((BOOL)SendMessageW((hwnd), LVM_SETITEMW, 0, (LPARAM)(const LVITEMW*)(pitem)))
#define ListView_GetNextItem(hwnd, i, flags) \
    ((int)SendMessageW((hwnd), LVM_GETNEXTITEM, (WPARAM)(int)(i), MAKELPARAM((flags), 0)))
#define ListView_EnsureVisible(hwnd, i, fPartialOK) \
    ((BOOL)SendMessageW((hwnd), LVM_ENSUREVISIBLE, (WPARAM)(int)(i), MAKELPARAM((fPartialOK), 0)))
#define ListView_GetItemState(hwnd, i, mask) \
    ((UINT)SendMessageW((hwnd), LVM_GETITEMSTATE, (WPARAM)(i), (LPARAM)(mask)))
#define ListView_SetItemState(hwnd, i, data, mask)                                      \
    do {                                                                                \
        LVITEMW ce_lvi_;                                                                \
        ce_lvi_.stateMask = (mask);                                                     \
        ce_lvi_.state = (data);                                                         \
        SendMessageW((hwnd), LVM_SETITEMSTATE, (WPARAM)(i), (LPARAM)(LVITEMW*)&ce_lvi_); \
    } while (0)
#define ListView_GetItemText(hwnd, i, iSubItem_, pszText_, cchTextMax_)                     \
    do {                                                                                    \
        LVITEMW ce_lvi_;                                                                    \
        ce_lvi_.iSubItem = (iSubItem_);                                                     \
        ce_lvi_.cchTextMax = (cchTextMax_);                                                 \
        ce_lvi_.pszText = (pszText_);                                                       \
        SendMessageW((hwnd), LVM_GETITEMTEXTW, (WPARAM)(i), (LPARAM)(LVITEMW*)&ce_lvi_);     \
    } while (0)
#define ListView_SetItemText(hwnd, i, iSubItem_, pszText_)                                  \
    do {                                                                                    \
        LVITEMW ce_lvi_;                                                                    \
        ce_lvi_.iSubItem = (iSubItem_);                                                     \
        ce_lvi_.pszText = (pszText_);                                                       \
        SendMessageW((hwnd), LVM_SETITEMTEXTW, (WPARAM)(i), (LPARAM)(LVITEMW*)&ce_lvi_);     \
    } while (0)
#define ListView_SetExtendedListViewStyle(hwnd, dw) \
    ((DWORD)SendMessageW((hwnd), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)(dw)))
#define ListView_SetExtendedListViewStyleEx(hwnd, mask, dw) \
    ((DWORD)SendMessageW((hwnd), LVM_SETEXTENDEDLISTVIEWSTYLE, (WPARAM)(mask), (LPARAM)(dw)))
#define ListView_GetExtendedListViewStyle(hwnd) ((DWORD)SendMessageW((hwnd), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0L))

/* Tree view messages as calls. */
#define TreeView_InsertItem(hwnd, lpis) \
    ((HTREEITEM)SendMessageW((hwnd), TVM_INSERTITEMW, 0, (LPARAM)(LPTVINSERTSTRUCTW)(lpis)))
#define TreeView_DeleteItem(hwnd, hitem) ((BOOL)SendMessageW((hwnd), TVM_DELETEITEM, 0, (LPARAM)(HTREEITEM)(hitem)))
#define TreeView_DeleteAllItems(hwnd) ((BOOL)SendMessageW((hwnd), TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT))
#define TreeView_Expand(hwnd, hitem, code) \
    ((BOOL)SendMessageW((hwnd), TVM_EXPAND, (WPARAM)(code), (LPARAM)(HTREEITEM)(hitem)))
#define TreeView_GetCount(hwnd) ((UINT)SendMessageW((hwnd), TVM_GETCOUNT, 0, 0L))
#define TreeView_GetNextItem(hwnd, hitem, code) \
    ((HTREEITEM)SendMessageW((hwnd), TVM_GETNEXTITEM, (WPARAM)(code), (LPARAM)(HTREEITEM)(hitem)))
#define TreeView_GetChild(hwnd, hitem) TreeView_GetNextItem((hwnd), (hitem), TVGN_CHILD)
#define TreeView_GetNextSibling(hwnd, hitem) TreeView_GetNextItem((hwnd), (hitem), TVGN_NEXT)
#define TreeView_GetParent(hwnd, hitem) TreeView_GetNextItem((hwnd), (hitem), TVGN_PARENT)
#define TreeView_GetRoot(hwnd) TreeView_GetNextItem((hwnd), NULL, TVGN_ROOT)
#define TreeView_GetSelection(hwnd) TreeView_GetNextItem((hwnd), NULL, TVGN_CARET)
#define TreeView_Select(hwnd, hitem, code) \
    ((BOOL)SendMessageW((hwnd), TVM_SELECTITEM, (WPARAM)(code), (LPARAM)(HTREEITEM)(hitem)))
#define TreeView_SelectItem(hwnd, hitem) TreeView_Select((hwnd), (hitem), TVGN_CARET)
#define TreeView_GetItem(hwnd, pitem) ((BOOL)SendMessageW((hwnd), TVM_GETITEMW, 0, (LPARAM)(TVITEMW*)(pitem)))
#define TreeView_SetItem(hwnd, pitem) ((BOOL)SendMessageW((hwnd), TVM_SETITEMW, 0, (LPARAM)(const TVITEMW*)(pitem)))

#ifdef __cplusplus
extern "C" {
#endif
BOOL WINAPI InitCommonControlsEx(LPINITCOMMONCONTROLSEX lpInitCtrls);
void WINAPI InitCommonControls(void);
#ifdef __cplusplus
}
#endif

#endif
#endif
