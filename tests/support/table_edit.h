#pragma once
// A few entries of the front-end table answered by the test: while alive,
// a copy of the table in use, changed by `edit`, stands installed.  The
// entries are plain functions: what they share with the test lives in
// statics of the test.

#include "shell/front_end.h"

class TableEdit {
public:
    template <class Edit>
    explicit TableEdit(Edit edit) : table_(front_end()) {
        edit(table_);
        before_ = front_end_install(&table_);
    }
    ~TableEdit() { (void)front_end_install(before_); }
    TableEdit(const TableEdit&) = delete;
    TableEdit& operator=(const TableEdit&) = delete;

private:
    FrontEnd table_;
    const FrontEnd* before_ = nullptr;
};
