// The widget layer's units are winitem, resdata, manager and rowcol.
