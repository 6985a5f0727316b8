// The frames of the window application.
