// Reading a whole number from an edit field the user types into, kept within a range.
#pragma once

class TCustomEdit;

// The field's number within minimum..maximum. The texts "", "-" and "-0" count as 0; a number
// outside the range becomes the nearer end and a text that is no number the fallback, and in
// both cases the field is rewritten to the value and marked modified. Answers the field's
// modified flag afterwards, so that a change handler that acts only on the user's typing goes on
// with the corrected value.
bool readClampedInt(TCustomEdit& edit, int& value, int minimum, int maximum, int fallback);
