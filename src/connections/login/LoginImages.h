#pragma once

// The small pictures of the login and settings dialogs, painted by us: the check-box glyphs, the
// eye of a password field, the search glass, the plus and the cross, and the connection menu's
// icons. One set per program, made on first use (main thread).

class TImageList;

// 8 images of 14 x 14: unchecked and checked in the four looks (normal, hover, pressed, disabled),
// in the radio button's check-box layout.
TImageList& CheckBoxImages();
// 8 images of 16 x 16 for a password field's button: 0-3 the open eye (text shown), 4-7 the
// crossed eye (text masked), each in the looks normal, hover, pressed, disabled.
TImageList& PasswordEyeImages();
// 4 images of 16 x 16: the search glass in the four looks.
TImageList& SearchImages();
// The connection menu (16 x 16): 0 add, 1 delete, 2 delete disabled, 3 date descending, 4 date
// ascending, 5 name ascending, 6 name descending.
TImageList& ConnectionMenuImages();
// The state of a new password (16 x 16): 0 refused (the main image list's 112), 1 accepted (113).
TImageList& PasswordStateImages();
