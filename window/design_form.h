#pragma once

// The design file's side of the window: what its fields and boxes hold, and typing a design
// into them.

#include "window/design_file.h"

class TForm1;

/// The design that the window's fields and boxes hold now, each text exactly as it stands.
Design DesignOf(const TForm1& form);

/// Types the design's texts into the fields, each showing its beginning, and sets the boxes;
/// presses nothing.
void TypeDesign(TForm1& form, const Design& design);
