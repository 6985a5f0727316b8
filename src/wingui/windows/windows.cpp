// The windows and dialogs of the window application.
