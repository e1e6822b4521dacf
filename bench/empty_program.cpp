// Kestrov — a console program that only returns: the floor of a program's
// own start under Wine (bench/bench-wine --direct).

int main() {
    return 0;
}
