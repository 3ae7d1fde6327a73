// Linked into every program of the sanitizer build, where it takes the place of the C library's
// dlclose for the whole process: nothing is unloaded before the leak check at exit.
//
// Mesa unloads its driver when the display closes. Memory the driver keeps until then has
// allocation stacks that point into a module that is gone by the time the leak checker runs, so
// the checker can name neither the library nor the function, and no suppression can match it:
// now and then such a block showed up as "Indirect leak ... (<unknown module>)" and failed a test
// whose own code leaked nothing. With the driver still mapped, its blocks stay reachable from its
// data or are matched by the suppression that names it.
extern "C" int dlclose(void*) { return 0; }
