#pragma once

namespace kestu::errors {

// Registers the component kinds this module's window descriptions use: Image (Picture = a
// resource path) and ColumnGrid (Query, Fields, Titles, Widths, FooterField, FooterFormat).
// Runs once; the window classes call it before they are built.
void registerErrorKinds();

} // namespace kestu::errors
