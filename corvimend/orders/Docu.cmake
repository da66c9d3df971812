# The repair order editor and the storing of an order.
target_sources(corvimend_app PRIVATE
    Docu.h Docu.cpp
    DocuSave.h DocuSave.cpp
    DocuPrint.h DocuPrint.cpp
)
