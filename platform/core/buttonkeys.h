#pragma once
// Enter on a focused push button presses it, in every window of the program, as Space
// does. Qt does this only for the buttons of a dialog; the programs' main windows hold
// buttons too. Check boxes and other checkable buttons are left alone, and so is every
// other control: entry fields keep their own Enter rule.
namespace velmor {

// Turns the rule on for the whole application; calling it again changes nothing.
// Needs the QApplication to exist.
void pressFocusedButtonsOnEnter();

}  // namespace velmor
