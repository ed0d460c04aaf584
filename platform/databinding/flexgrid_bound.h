#pragma once
// The flex grid's bound mode: a grid that shows the records of a recordset and writes edits back
// into it. Binding shows a header row with the field names and one row per record, the fields
// from column FixedCols on (Boolean fields as check boxes). Text set into a record's cell, by
// code or by the person, goes into the record's field; the record is written when the recordset
// leaves it or is updated. AddItem adds a record (and makes its row current), RemoveItem deletes
// one.
//
// This is the one place where the forms meet the database stand-in: the grid knows only a
// GridBinding, and this file puts a recordset behind it.

#include "platform/adodb/adodb.h"
#include "platform/forms/flexgrid.h"

namespace forms {

// The recordset a grid is bound to, nullptr when it is not bound to one.
ado::RecordsetPtr DataSource(const VSFlexGrid& grid);
// Binds a grid to a recordset; nullptr unbinds, and the rows stay. A recordset that cannot be
// read (closed, say) raises its error and leaves the grid unbound.
void SetDataSource(VSFlexGrid& grid, ado::RecordsetPtr recordset);

}  // namespace forms
