#pragma once
// Assistive technologies see the file list as a list of rows, each with its buttons "Monter",
// "Descendre", "Retirer {name}" and its field "Quantité", though the rows are painted.

namespace korvane {

// Installs the accessibility factory of the file list (once per process).
void installFileListAccessibility();

} // namespace korvane
