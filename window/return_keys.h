#pragma once

// Return in the window's fields: in a parameter field or in Npnt it presses Button1 (OK or
// Raytrace, whichever it reads); in a side-panel field it presses Calculate.

class TForm1;

/// Connects each field's Return to its button.
void ConnectReturnKeys(TForm1& form);
