#pragma once
// Standard dialogs beyond the simple message box.
#include "vcl/System.h"

// A modal box owned by the application window: caption, prompt, an edit
// field starting with `value`, OK and Cancel. OK stores the text in `value`
// and returns true; Cancel or closing leaves `value` alone and returns false.
// `masked` shows the typed characters as "*" (for passwords).
bool InputQuery(const String& caption, const String& prompt, String& value, bool masked = false);
