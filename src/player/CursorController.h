#pragma once
// CursorController: shows and frees, or hides and locks, the pointer.

class CursorController {
 public:
  /// true: the pointer is visible and free; false: hidden and locked to the window's centre.
  static void SetCursor(bool _activated);
};
