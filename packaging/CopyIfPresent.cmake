# cmake -DSOURCE=<file> -DFOLDER=<folder> -P CopyIfPresent.cmake: copies the file into the
# folder when it exists and removes an earlier copy when it does not, quietly either way.
get_filename_component(name ${SOURCE} NAME)
if(EXISTS ${SOURCE})
    file(COPY ${SOURCE} DESTINATION ${FOLDER})
else()
    file(REMOVE ${FOLDER}/${name})
endif()
