// vertretr.h - the wait for the display's vertical retrace, the intro's only clock.
#ifndef LOWLEVEL_VERTRETR_H
#define LOWLEVEL_VERTRETR_H

// Returns at the start of the next vertical retrace; called during one, it first waits for that
// retrace to end.
void vertretr();

#endif
