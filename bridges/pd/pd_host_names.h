/* Included first in every glue and bridge source built for Pure Data. The
 * host interface keeps its types but its functions get names of their own,
 * so that the glue's calls can never bind to Pure Data's functions that share
 * their names (post, outlet_new, dsp_addv, sys_getsr), whatever the
 * visibility settings. The glue's entry becomes a plain function that the
 * external's setup entry calls. */
#ifndef MOVRA_PD_HOST_NAMES_H
#define MOVRA_PD_HOST_NAMES_H

#define setup movra_pd_setup
#define addmess movra_pd_addmess
#define newobject movra_pd_newobject
#define outlet_new movra_pd_outlet_new
#define post movra_pd_post
#define z_add_signalmethod movra_pd_z_add_signalmethod
#define z_dsp_setup movra_pd_z_dsp_setup
#define z_dsp_free movra_pd_z_dsp_free
#define dsp_addv movra_pd_dsp_addv
#define sys_getsr movra_pd_sys_getsr

#define main movra_pd_main
#define MOVRA_GLUE_ENTRY

#endif /* MOVRA_PD_HOST_NAMES_H */
