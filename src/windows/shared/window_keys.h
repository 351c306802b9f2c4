#pragma once
// Keys that every window of the program other than the main one shares.
class QWidget;

// Escape closes the window (as its close button does) while it is the active window.
// A menu or a dialog that is open over it takes the key first.
void Close_On_Escape(QWidget& window);
