#pragma once
// The persistent fields of a script instance. Nothing describes them ahead of time: every pass derives
// the fields, their order and their kinds from the managed class, so the write, read, remap and
// type-tree passes stay in step with each other. Runs on the visitor's thread, which must be attached
// to the script domain.

typedef struct _MonoObject MonoObject;
typedef struct _MonoClass MonoClass;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;

// The fields of instance's class and its bases below the script base classes. instance may be null in
// the type-tree pass only; null fields of object kinds are filled with new objects whenever it is not.
void TransferScriptInstance(BinaryWriteTransfer& transfer, MonoObject* instance, MonoClass* klass);
void TransferScriptInstance(BinaryReadTransfer& transfer, MonoObject* instance, MonoClass* klass);
void TransferScriptInstance(PPtrRemapTransfer& transfer, MonoObject* instance, MonoClass* klass);
void TransferScriptInstance(TypeTreeTransfer& transfer, MonoObject* instance, MonoClass* klass);

// Fills the script behaviour's field seam with the transfers above.
void InstallScriptFieldTransfer();
