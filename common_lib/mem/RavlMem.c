/* The shared string and list manager: the one allocator behind every counted string and list that
 * crosses the RAVLLib32 interface, so that whichever side allocates, the other can release. */
#include "RAVLLib32.h"

#include <stdlib.h>
#include <string.h>

#define RAVL_MEM_API __attribute__((visibility("default")))

/* The header in front of the first byte of every counted string. */
typedef struct {
    /* A negative value marks a constant, which the add-reference and release functions skip. */
    int32_t refCount;
    int32_t length;
} StrHeader;

struct RavlList {
    int32_t count;
    int32_t capacity;
    char **items;
};

static StrHeader *headerOf(const char *s)
{
    /* Steps back 8 bytes from the text, so it is valid only for pointers made by RavlStrNew or
       RAVL_CONST_STR. */
    return (StrHeader *)(void *)(s - sizeof(StrHeader));
}

RAVL_MEM_API char *RavlStrNew(const char *bytes, int32_t length)
{
    if (length <= 0)
        return NULL;
    /* Header, text and terminating NUL share one block, so freeing the header frees all of it;
       length 3 takes 8 + 3 + 1 = 12 bytes. */
    StrHeader *h = malloc(sizeof(StrHeader) + (size_t)length + 1);
    if (!h)
        return NULL;
    h->refCount = 1;
    h->length = length;
    char *text = (char *)(h + 1);
    /* Null bytes give a zero-filled string of the requested length. */
    if (bytes)
        memcpy(text, bytes, (size_t)length);
    else
        memset(text, 0, (size_t)length);
    text[length] = '\0';
    return text;
}

RAVL_MEM_API char *RavlStrFromCString(const char *text)
{
    if (!text)
        return NULL;
    size_t n = strlen(text);
    /* The header's length field cannot hold more than INT32_MAX bytes, so longer texts give null. */
    if (n > INT32_MAX)
        return NULL;
    return RavlStrNew(text, (int32_t)n);
}

RAVL_MEM_API int32_t RavlStrLength(const char *s)
{
    if (!s)
        return 0;
    int32_t n = headerOf(s)->length;
    return n > 0 ? n : 0;
}

RAVL_MEM_API char *RavlStrAddRef(char *s)
{
    if (s && __atomic_load_n(&headerOf(s)->refCount, __ATOMIC_RELAXED) >= 0)
        __atomic_add_fetch(&headerOf(s)->refCount, 1, __ATOMIC_RELAXED);
    return s;
}

RAVL_MEM_API void RavlStrRelease(char *s)
{
    if (!s)
        return;
    StrHeader *h = headerOf(s);
    if (__atomic_load_n(&h->refCount, __ATOMIC_RELAXED) < 0)
        return; /* a constant */
    /* Acquire-release ordering makes writes from other holders visible to the thread that frees
       the block. */
    if (__atomic_sub_fetch(&h->refCount, 1, __ATOMIC_ACQ_REL) == 0)
        free(h);
}

RAVL_MEM_API void RavlStrAssign(char **variable, char *value)
{
    if (!variable) {
        RavlStrRelease(value);
        return;
    }
    /* The new value is stored before the old one is released, so the variable never points at
       freed memory. */
    char *old = *variable;
    *variable = value;
    RavlStrRelease(old);
}

RAVL_MEM_API RavlList *RavlListNew(void)
{
    /* Zero-filled: count 0, capacity 0, items null; the first append allocates. */
    return calloc(1, sizeof(RavlList));
}

RAVL_MEM_API int32_t RavlListAppend(RavlList *list, const char *bytes, int32_t length)
{
    if (!list)
        return 0;
    if (list->count == list->capacity) {
        /* Doubling past INT32_MAX would overflow, so the append fails with 0 and leaves the list
           unchanged. */
        if (list->capacity > INT32_MAX / 2)
            return 0;
        /* Capacity grows 16, 32, 64 and so on, so appends cost amortised constant time. */
        int32_t capacity = list->capacity ? list->capacity * 2 : 16;
        char **items = realloc(list->items, (size_t)capacity * sizeof(char *));
        if (!items)
            return 0;
        list->items = items;
        list->capacity = capacity;
    }
    char *item = NULL;
    /* An item of length 0 or less is stored as null, which RavlListItem returns as the empty text. */
    if (length > 0) {
        item = RavlStrNew(bytes, length);
        if (!item)
            return 0;
    }
    list->items[list->count++] = item;
    return 1;
}

RAVL_MEM_API int32_t RavlListCount(const RavlList *list)
{
    return list ? list->count : 0;
}

RAVL_MEM_API const char *RavlListItem(const RavlList *list, int32_t index)
{
    if (!list || index < 0 || index >= list->count)
        return NULL;
    return list->items[index];
}

RAVL_MEM_API void RavlListFree(RavlList *list)
{
    if (!list)
        return;
    for (int32_t i = 0; i < list->count; ++i)
        RavlStrRelease(list->items[i]);
    free(list->items);
    free(list);
}
