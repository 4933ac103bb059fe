/* Preloaded into the programs of the sanitized build: libraries opened at run
 * time stay mapped until the process ends.
 *
 * The GL driver is opened when a window opens and closed with the X display,
 * which SDL closes in its exit handler, before the leak check runs. Once
 * unmapped, the driver's own data no longer keeps its allocations reachable,
 * and its stack frames can no longer be named, so a leak report could not
 * tell its memory from ours. */
int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
