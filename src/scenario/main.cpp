// The trial edition's entry: one run, whatever the arguments, and status 0.
#include "scenario/run.h"

int main()
{
    run_trial();
    return 0;
}
