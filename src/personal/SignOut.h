#pragma once
// What every sign-out from the personal screens does to the stored and the session state: the
// stored login of the signed-in user is deleted (when its id is a number other than 0) and the
// session forgets the sign-in, the VIP flag, the user id, the password, the rooms and the
// debate level. What
// follows on screen is the caller's. Main thread.

void forgetSignedInAccount();
