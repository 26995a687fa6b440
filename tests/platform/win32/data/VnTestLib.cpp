// A small library the module tests load by its Windows name.
extern "C" int VnTestLibAdd(int a, int b)
{
    return a + b;
}

extern "C" const void *VnTestLibAddress()
{
    return reinterpret_cast<const void *>(&VnTestLibAdd);
}
