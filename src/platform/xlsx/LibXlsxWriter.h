#pragma once

// The workbook writer library, loaded when the first workbook is written (see
// system::SystemLibrary): it and the compression and crypto libraries it needs stay out of every
// run that writes no workbook. Calls go through lxw::NAME.

#include "platform/system/SystemLibrary.h"

#include <xlsxwriter.h>

namespace kestu::xlsx::lxw {

inline const system::SystemLibrary& library() {
    static const system::SystemLibrary writer("libxlsxwriter.so.4", "libxlsxwriter4");
    return writer;
}

KESTU_LAZY_FUNCTION(library(), lxw_strerror)
KESTU_LAZY_FUNCTION(library(), workbook_new_opt)
KESTU_LAZY_FUNCTION(library(), workbook_add_worksheet)
KESTU_LAZY_FUNCTION(library(), workbook_set_properties)
KESTU_LAZY_FUNCTION(library(), worksheet_set_column)
KESTU_LAZY_FUNCTION(library(), worksheet_write_string)
KESTU_LAZY_FUNCTION(library(), worksheet_write_number)
KESTU_LAZY_FUNCTION(library(), workbook_add_format)
KESTU_LAZY_FUNCTION(library(), format_set_num_format)
KESTU_LAZY_FUNCTION(library(), lxw_workbook_free)
KESTU_LAZY_FUNCTION(library(), workbook_close)

} // namespace kestu::xlsx::lxw
