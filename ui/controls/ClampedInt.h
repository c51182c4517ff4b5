// Reading a whole number out of an edit box within a range, as every number field of the dialogs
// does it.
#pragma once

class TCustomEdit;

// The edit's integer: "", "-" and "-0" count as 0; a value below min gives min, above max gives
// max, and text that is no integer gives fallback; in those three cases the edit's text is
// rewritten to the value and its modified flag set. value receives the result; the answer is the
// edit's modified flag afterwards (the user's typing, or a correction just made).
bool readClampedInt(TCustomEdit& edit, int& value, int min, int max, int fallback);
